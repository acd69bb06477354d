(define (problem d1) (:domain dcmp) (:init (= (x) 0)) (:goal (done)))
