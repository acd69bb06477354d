(define (problem c1) (:domain cmp) (:init (= (x) 0)) (:goal (and (q) (or (>= (x) 2) (>= (x) 5)))))
