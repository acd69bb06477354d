(define (problem dti1) (:domain dti) (:init (= (x) 0)) (:goal (done)))
